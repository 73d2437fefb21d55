#pragma once

#include "app/sleevoform.h"
#include "support/scripteddialogs.h"

#include <gtest/gtest.h>

namespace sleevo::test {

// A main window with scripted dialogs on a fake screen.
class FormFixture : public ::testing::Test {
protected:
    void createForm(int ppi = 96, QSize workArea = QSize(1920, 1040))
    {
        auto d = std::make_unique<ScriptedDialogs>();
        auto s = std::make_unique<FakeDesktop>(ppi, workArea);
        dialogs = d.get();
        desktop = s.get();
        form = std::make_unique<TSleevoForm>(std::move(d), std::move(s));
    }
    void SetUp() override { createForm(); }

    std::unique_ptr<TSleevoForm> form;
    ScriptedDialogs *dialogs = nullptr;
    FakeDesktop *desktop = nullptr;
};

} // namespace sleevo::test

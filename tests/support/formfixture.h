/*
 * Gives each test a main window built on scripted dialogs, a fake desktop and a fake cursor, and
 * helpers that drive it as a user would. SetUp builds a default window; a test that needs another
 * resolution, work area or program folder calls createForm again. The helpers call the window's
 * handlers directly and read results from its item list.
 */
#pragma once

#include "app/sleevoform.h"
#include "support/formprobe.h"
#include "support/scripteddialogs.h"
#include "surface/itemlabel.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace sleevo::test {

// A main window with scripted dialogs on a fake screen.
class FormFixture : public ::testing::Test {
protected:
    void createForm(int ppi = 96, QSize workArea = QSize(1920, 1040), const QString &exeFolder = {})
    {
        auto d = std::make_unique<ScriptedDialogs>();
        auto s = std::make_unique<FakeDesktop>(ppi, workArea, exeFolder);
        auto c = std::make_unique<FakeCursor>();
        // Kept before the move below empties the owning pointers; they are good only while the
        // window lives.
        dialogs = d.get();
        desktop = s.get();
        cursor = c.get();
        // The old window goes before the new one is built, so two never exist together.
        form.reset();
        form = std::make_unique<TSleevoForm>(std::move(d), std::move(s), std::move(c));
    }
    void SetUp() override { createForm(); }

    // Inserts a text item through Insert and returns its slot.
    TItemLabel *insertText(const QString &text)
    {
        // The answer must be waiting before the click asks for it.
        dialogs->answerQuery(text);
        form->InsertSpeedButtonClick(form->InsertSpeedButton);
        return lastEntryItem();
    }
    TItemLabel *insertLine()
    {
        form->InsertSpeedButtonClick(form->LineSpeedButton);
        return lastEntryItem();
    }
    TItemLabel *lastEntryItem()
    {
        TCheckListBox *list = form->TextCheckListBox;
        // The newest entry is taken to be the last; an empty list gives null.
        return list->count() ? static_cast<TItemLabel *>(list->object(list->count() - 1)) : nullptr;
    }
    TItemLabel *entryItem(int i) { return static_cast<TItemLabel *>(form->TextCheckListBox->object(i)); }
    QList<bool> marks()
    {
        QList<bool> m;
        for (int i = 0; i < form->TextCheckListBox->count(); ++i)
            m << form->TextCheckListBox->checked(i);
        return m;
    }

    // Chooses a cover from the Type group's cover button, as a click would.
    void chooseCover(int type)
    {
        for (QAction *entry : form->CoverTypeButton->menu()->actions()) {
            if (entry->data().toInt() == type)
                entry->trigger();
        }
    }

    std::unique_ptr<TSleevoForm> form;
    ScriptedDialogs *dialogs = nullptr;
    FakeDesktop *desktop = nullptr;
    FakeCursor *cursor = nullptr;
};

} // namespace sleevo::test

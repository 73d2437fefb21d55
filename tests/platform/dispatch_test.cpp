/*
 * Checks how an error's text is completed for display and how far an error unwinds nested
 * commands. An AppError thrown in an inner dispatchEvent also ends the outer one, yet reaches the
 * reporter once, and the next command runs normally.
 */
#include "platform/dispatch.h"

#include <QStringList>
#include "support/printers.h"

#include <gtest/gtest.h>

using namespace sleevo;

TEST(ErrorReport, FullStopAddedAfterCharactersAboveIt)
{
    struct Case {
        const char *message;
        const char *shown;
    } cases[] = {
        {"Unable to write to /x/a.lbl", "Unable to write to /x/a.lbl."},
        {"Already ends.", "Already ends."},
        {"Question?", "Question?."}, // '?' lies above '.' too
        {"Ends with a comma,", "Ends with a comma,"},
        {"Ends with a dash-", "Ends with a dash-"},
        {"Ends with a digit 7", "Ends with a digit 7."},
        {"Ends with a slash/", "Ends with a slash/."},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // A full stop is added when the last character's code is above that of '.': '/' and '7'
        // get one, ',' and '-' do not, and an empty message stays empty.
        EXPECT_EQ(errorReportText(c.message), QString(c.shown));
    }
}

TEST(Dispatch, ErrorEndsTheCommandAndEveryCommandThatCalledIt)
{
    QStringList reports;
    setErrorReporter([&](const QString &m) { reports << m; });
    QStringList steps;
    dispatchEvent([&] {
        steps << "outer starts";
        dispatchEvent([&] {
            steps << "inner starts";
            throw AppError("Cannot open file");
        });
        steps << "outer goes on";
    });
    dispatchEvent([&] { steps << "next command"; });
    setErrorReporter(nullptr);

    EXPECT_EQ(steps, (QStringList{"outer starts", "inner starts", "next command"}));
    EXPECT_EQ(reports, QStringList{"Cannot open file."});
    // The nesting has to be unwound after an error too.
    EXPECT_FALSE(inEventHandler());
}

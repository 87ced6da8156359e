#include <cerrno>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/Rounding.h"

namespace qv {
namespace {

TEST(Errors, AssertionCarriesTextAndSourcePosition) {
    try {
        QV_ASSERT(1 + 1 == 3, "Create: The Default Parameterset must be Added!!");
        FAIL() << "assertion did not throw";
    } catch (const AssertionFailure& e) {
        EXPECT_EQ(e.text(), "Create: The Default Parameterset must be Added!!");
        EXPECT_GT(e.line(), 0);
        EXPECT_NE(std::string(e.what()).find("ServicesTest.cpp, line "), std::string::npos);
        EXPECT_EQ(std::string(e.what()).rfind(e.text(), 0), 0u);
    }
    EXPECT_NO_THROW(QV_ASSERT(true, "never"));
}

// A failed check is a defect: the catches of ordinary errors let it pass to the boundary.
TEST(Errors, NoOrdinaryCatchTakesAFailedCheck) {
    bool ordinary = false, defect = false;
    try {
        try {
            QV_ASSERT(false, "broken invariant");
        } catch (const DataError&) {
            ordinary = true;
        } catch (const Exception&) {
            ordinary = true;
        } catch (const std::exception&) {
            ordinary = true;
        }
    } catch (const AssertionFailure& e) {
        defect = true;
        EXPECT_EQ(e.text(), "broken invariant");
    }
    EXPECT_FALSE(ordinary);
    EXPECT_TRUE(defect);
}

TEST(Errors, GeneralAndIOErrorsKeepTheirMessage) {
    EXPECT_THROW(Fail("UConversion: View invalid!!"), Exception);
    try {
        throw IOError(5, "denied");
    } catch (const Exception& e) {  // an I/O error is reported like any error
        EXPECT_STREQ(e.what(), "denied");
        EXPECT_EQ(dynamic_cast<const IOError&>(e).osCode(), 5);
    }
}

TEST(Errors, ErrnoMapsToWindowsCodes) {
    const std::pair<int, int> cases[] = {{0, 0},      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},
                                         {EACCES, 5}, {EPERM, 5},  {EISDIR, 5},  {ENOSPC, 112}};
    for (auto [err, code] : cases) EXPECT_EQ(WindowsErrorFromErrno(err), code) << err;
    EXPECT_NE(WindowsErrorFromErrno(EPROTO), 0);  // unknown errors still report a failure
}

TEST(Rounding, HalvesGoToEvenAndExtremesClamp) {
    const std::pair<double, std::int32_t> cases[] = {{12.5, 12}, {13.5, 14}, {-2.5, -2}, {0.49999, 0}, {2.6, 3}};
    for (auto [x, r] : cases) EXPECT_EQ(RoundToInt32(x), r) << x;
    EXPECT_EQ(RoundToInt32(1e12), 2147483647);
    EXPECT_EQ(RoundToInt32(std::nan("")), 0);
    EXPECT_EQ(TruncToInt32(-2.9), -2);
}

TEST(RecordingNotifier, ScriptsAnswersThenFallsBackToDefault) {
    RecordingNotifier rec;
    ScopedThreadNotifier install(rec);
    rec.Answer(mbNo);
    EXPECT_EQ(AskQuestion("Save changes?", mbYes | mbNo | mbCancel, mbYes), mbNo);
    EXPECT_EQ(AskQuestion("Again?", mbYes | mbNo, mbYes), mbYes);
    ShowWarning("careful");
    GetNotifier().ShowWarnings("Missing", {"a", "b"});
    ASSERT_EQ(rec.Events().size(), 4u);
    EXPECT_EQ(rec.MessageTexts(), (std::vector<std::string>{"Save changes?", "Again?", "careful"}));
    EXPECT_EQ(rec.Messages(MsgKind::Warning).size(), 1u);
    EXPECT_EQ(rec.Events()[3].lines.size(), 2u);
}

TEST(Notifier, ScopedInstallRestoresPreviousAndLoggingAnswersDefault) {
    std::ostringstream log;
    LoggingNotifier logging(log);
    {
        ScopedThreadNotifier outer(logging);
        {
            RecordingNotifier rec;
            ScopedThreadNotifier inner(rec);
            ShowMessage("to recorder");
            EXPECT_EQ(rec.Events().size(), 1u);
        }
        EXPECT_EQ(AskQuestion("Overwrite?", mbYes | mbNo, mbNo), mbNo);
    }
    EXPECT_NE(log.str().find("Overwrite?"), std::string::npos);
    EXPECT_EQ(log.str().find("to recorder"), std::string::npos);
}

TEST(Notifier, LoggingWritesLineBreaksAsLineFeeds) {
    // The message boxes break lines with carriage returns (the command-line usage, for one); the
    // log on a terminal gets line feeds, whatever the text used.
    std::ostringstream log;
    LoggingNotifier logging(log);
    Message usage;
    usage.kind = MsgKind::Information;
    usage.text = "Usage: a\r\r\tOpen\r/?\tHelp\r\nlast\r";
    logging.Ask(usage);
    logging.ShowInfo("one\rtwo");
    logging.ShowWarnings("List\r", {"x\ry"});
    EXPECT_EQ(log.str(), "Information: Usage: a\n\n\tOpen\n/?\tHelp\nlast\n\nInfo: one\ntwo\nWarning: List\n\n  x\ny\n");
}

TEST(Clock, DayNumbersCountFrom1899_12_30) {
    EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 30}), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime({2008, 1, 1, 12}), 39448.5);
    EXPECT_DOUBLE_EQ(EncodeDateTime({2003, 3, 30}), 37710.0);
    const DateTimeParts p = DecodeDateTime(39448.75 + 1.0 / 86400);
    EXPECT_EQ(p.year, 2008);
    EXPECT_EQ(p.month, 1);
    EXPECT_EQ(p.day, 1);
    EXPECT_EQ(p.hour, 18);
    EXPECT_EQ(p.minute, 0);
    EXPECT_EQ(p.second, 1);
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
}

TEST(Clock, FakesReplaceTheSystemServices) {
    FixedClock clock(39448.5);
    FixedIdentity who("analyst", "LAB-PC");
    {
        ScopedClock c(clock);
        ScopedIdentity i(who);
        EXPECT_DOUBLE_EQ(GetClock().Now(), 39448.5);
        EXPECT_EQ(GetIdentity().UserName(), "analyst");
        EXPECT_EQ(GetIdentity().ComputerName(), "LAB-PC");
    }
    EXPECT_GT(GetClock().Now(), 40000.0);  // the system clock again
}

TEST(ResourceTexts, TranslationReplacesAndResetRestores) {
    const std::string english = ResText(Res::ElementCodeInvalid);
    EXPECT_EQ(english, "\" isn't a correct element code.");
    SetResText(Res::ElementCodeInvalid, "\" ist kein Elementsymbol.");
    EXPECT_EQ(ResText(Res::ElementCodeInvalid), "\" ist kein Elementsymbol.");
    ResetResTexts();
    EXPECT_EQ(ResText(Res::ElementCodeInvalid), english);
    EXPECT_STREQ(ResName(Res::ElementCodeInvalid), "ElementCodeInvalid");
}

// Texts are made when first read, possibly on several threads at once: every reader gets the one
// text of an id, whose address stays for the run.
TEST(ResourceTexts, FirstReadsOnSeveralThreadsShareOneText) {
    constexpr std::size_t count = static_cast<std::size_t>(Res::Count_);
    std::vector<std::vector<const std::string*>> seen(6, std::vector<const std::string*>(count));
    std::vector<std::thread> readers;
    for (std::size_t t = 0; t < seen.size(); ++t)
        readers.emplace_back([&seen, t] {
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t i = t % 2 == 0 ? k : count - 1 - k;
                seen[t][i] = &ResText(static_cast<Res>(i));
            }
        });
    for (std::thread& r : readers) r.join();
    for (std::size_t t = 1; t < seen.size(); ++t) EXPECT_EQ(seen[t], seen[0]);
    EXPECT_EQ(&ResText(Res::ElementCodeInvalid), seen[0][static_cast<std::size_t>(Res::ElementCodeInvalid)]);
    EXPECT_EQ(ResText(Res::BoolYes), "Yes");
}

}  // namespace
}  // namespace qv

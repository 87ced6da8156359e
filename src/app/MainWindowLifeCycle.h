#pragma once
// The main window's side of the command line (used by MainWindow.cpp and
// MainWindowLifeCycle.cpp).
#include <QCoreApplication>

#include <iostream>
#include <memory>

#include "app/ErrorHandler.h"
#include "app/MainWindow.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/CommandLine.h"
#include "ui/document/DocumentWindow.h"

namespace qv {

// What the command line asks of the main window.
class TfrmMain::CommandLineWindowHost : public CommandLineHost {
public:
    explicit CommandLineWindowHost(TfrmMain& Main) : main_(Main) {}

    bool UserBatchExists(const std::string& BatchName) const override {
        return UserBatchStored(main_.ProgramWorkspace().Store(), BatchName);
    }
    void ClearDockLayout() override { ClearPaneLayout(GetUserSettings(), UserRegistry()); }
    void SetWaitCursor(bool On) override { main_.SetWaitCursor(On); }
    bool DocumentWindowActive() const override { return main_.ActiveDocumentWindow() != nullptr; }
    void MinimiseMainWindow() override {
        main_.showMinimized();
        AnswerQuietly();
    }
    // A quiet line runs without anybody to answer: from now on every message is logged and
    // answered with its default button.
    void AnswerQuietly() override {
        if (!quietNotifier_) quietNotifier_ = std::make_unique<QuietNotifier>();
    }
    void ProcessPendingMessages() override { QCoreApplication::processEvents(); }
    void OpenDocument(const std::string& FileName) override { main_.OpenFile(FileName, OpenMode::NewWindow); }
    void CreateNewDocument() override { main_.NewDocumentWindow(); }
    bool InsertOrOpenFile(const std::string& FileName) override {
        DocumentWindow* w = main_.ActiveDocumentWindow();
        if (!w) return false;
        bool taken = false;
        try {
            taken = qv::InsertOrOpenFile(main_.Opener(), w->Controller(), FileName);
        } catch (const AssertionFailure& e) {
            // A broken invariant is a defect, not a refusal: the error handler reports it and
            // keeps a defect copy of the document.
            QuorvantaApplication::HandleException(w, e);
        } catch (const Exception& e) {
            ShowError(e.what());
        } catch (const std::exception& e) {
            QuorvantaApplication::HandleException(w, e);
        }
        w->DocumentChanged();
        return taken;
    }
    bool ExecuteUserBatch(const std::string& BatchName) override;
    void ClearModifiedFlags() override {
        for (DocumentWindow* w : main_.DocumentWindows()) w->Controller().Doc().Modified = false;
    }
    void EndProgram(int ExitCode) override {
        if (main_.withoutScreen_) ClearModifiedFlags();
        main_.exitCode_ = ExitCode;
        main_.ending_ = true;
        main_.close();
    }

private:
    struct QuietNotifier {
        QuietNotifier() : logger(std::cerr), scope(logger) {}
        LoggingNotifier logger;
        ScopedThreadNotifier scope;
    };
    TfrmMain& main_;
    std::unique_ptr<QuietNotifier> quietNotifier_;
};

}  // namespace qv

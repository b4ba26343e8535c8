// Answers the program's modal questions and dialogs by script, and records what was asked.
#pragma once

#include "UPrompter.h"

#include <QAction>
#include <QDialog>
#include <QMenu>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace vlx::test {

class TScriptedPrompter : public TPrompter {
public:
  struct TMessage {
    QString Text;
    TMsgDlgType Type;
    int Buttons;
  };

  // Answers to MessageDlg, in order; a question without a queued answer fails the test (and is
  // answered mrCancel, or mrOk for a box with only OK).
  std::deque<int> Answers;
  std::vector<TMessage> Messages;
  // Answers to file dialogs (an empty FileName = cancelled) and what they were asked.
  std::deque<TFileDialogResult> FileAnswers;
  std::vector<TFileDialogRequest> FileRequests;
  std::deque<QString> DirectoryAnswers;
  std::vector<QString> DirectoryCaptions;
  // Drives a modal dialog: set its controls, press its buttons, answer the modal result. Unset: the
  // dialog is rejected (mrCancel) and the test fails.
  std::function<int(QDialog&)> OnExecDialog;
  std::vector<QString> OpenedUrls;
  bool OpenUrlResult = true;
  // Pop-up menus: the caption of the entry to choose (it is triggered), or an empty text to dismiss
  // the menu. MenuShown is called with the menu before the choice, to look at its entries.
  std::deque<QString> MenuChoices;
  std::function<void(QMenu&)> MenuShown;
  int MenusShown = 0;
  // Answers to InputQuery (a null QString = cancelled) and the prompts asked.
  std::deque<QString> InputAnswers;
  std::vector<QString> InputPrompts;

  int MessageDlg(const QString& AText, TMsgDlgType AType, int AButtons) override {
    Messages.push_back({AText, AType, AButtons});
    if (Answers.empty()) {
      if (AButtons == mbOK) return mrOk;
      ADD_FAILURE() << "unexpected question: " << AText.toStdString();
      return mrCancel;
    }
    const int Answer = Answers.front();
    Answers.pop_front();
    return Answer;
  }

  TFileDialogResult FileDialog(QWidget*, const TFileDialogRequest& ARequest) override {
    FileRequests.push_back(ARequest);
    if (FileAnswers.empty()) {
      ADD_FAILURE() << "unexpected file dialog: " << ARequest.Caption.toStdString();
      return {};
    }
    TFileDialogResult Answer = FileAnswers.front();
    FileAnswers.pop_front();
    return Answer;
  }

  QString SelectDirectory(QWidget*, const QString& ACaption, const QString&) override {
    DirectoryCaptions.push_back(ACaption);
    if (DirectoryAnswers.empty()) return {};
    QString Answer = DirectoryAnswers.front();
    DirectoryAnswers.pop_front();
    return Answer;
  }

  int ExecDialog(QDialog& ADialog) override {
    if (!OnExecDialog) {
      ADD_FAILURE() << "unexpected dialog: " << ADialog.windowTitle().toStdString();
      return mrCancel;
    }
    return OnExecDialog(ADialog);
  }

  bool OpenUrl(const QString& AUrl) override {
    OpenedUrls.push_back(AUrl);
    return OpenUrlResult;
  }

  QAction* ExecMenu(QMenu& AMenu, const QPoint&) override {
    ++MenusShown;
    if (MenuShown) MenuShown(AMenu);
    if (MenuChoices.empty()) {
      ADD_FAILURE() << "unexpected pop-up menu";
      return nullptr;
    }
    const QString Choice = MenuChoices.front();
    MenuChoices.pop_front();
    if (Choice.isEmpty()) return nullptr;
    for (QAction* A : AMenu.actions())
      if (A->text() == Choice) {
        if (!A->isEnabled() || !A->isVisible()) {
          ADD_FAILURE() << "menu entry not available: " << Choice.toStdString();
          return nullptr;
        }
        A->trigger();
        return A;
      }
    ADD_FAILURE() << "no menu entry " << Choice.toStdString();
    return nullptr;
  }

  bool InputQuery(const QString&, const QString& APrompt, QString& AValue) override {
    InputPrompts.push_back(APrompt);
    if (InputAnswers.empty()) {
      ADD_FAILURE() << "unexpected input question: " << APrompt.toStdString();
      return false;
    }
    const QString Answer = InputAnswers.front();
    InputAnswers.pop_front();
    if (Answer.isNull()) return false;
    AValue = Answer;
    return true;
  }

  // The texts of the messages shown, in order.
  std::vector<QString> Texts() const {
    std::vector<QString> Out;
    for (const TMessage& M : Messages) Out.push_back(M.Text);
    return Out;
  }
};

// Installs a scripted prompter for the life of the scope.
class TPrompterScope {
public:
  TPrompterScope() {
    auto Owned = std::make_unique<TScriptedPrompter>();
    FPrompter = Owned.get();
    FPrevious = SetPrompter(std::move(Owned));
  }
  ~TPrompterScope() { SetPrompter(std::move(FPrevious)); }
  TPrompterScope(const TPrompterScope&) = delete;
  TPrompterScope& operator=(const TPrompterScope&) = delete;

  TScriptedPrompter& operator*() const { return *FPrompter; }
  TScriptedPrompter* operator->() const { return FPrompter; }

private:
  TScriptedPrompter* FPrompter;
  std::unique_ptr<TPrompter> FPrevious;
};

}  // namespace vlx::test

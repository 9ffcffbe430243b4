#pragma once

#include <QString>

enum PromptIcon : int {
  PROMPT_ICON_NONE = 0,
  PROMPT_ICON_STOP = 1, // errors
  PROMPT_ICON_QUESTION = 2,
  PROMPT_ICON_WARNING = 3,
  PROMPT_ICON_INFORMATION = 4,
};

enum PromptButtons : int {
  PROMPT_BUTTONS_OK = 0,
  PROMPT_BUTTONS_OK_CANCEL = 1,
  PROMPT_BUTTONS_YES_NO = 2,
  PROMPT_BUTTONS_YES_NO_CANCEL = 3, // the save-changes question
};

enum PromptAnswer : int {
  PROMPT_ANSWER_OK = 1,
  PROMPT_ANSWER_CANCEL = 2,
  PROMPT_ANSWER_YES = 6,
  PROMPT_ANSWER_NO = 7,
};

// Message boxes the core shows a user.
class CPrompt
{
public:
  CPrompt() = default;
  CPrompt(const CPrompt&) = delete;
  CPrompt& operator=(const CPrompt&) = delete;
  virtual ~CPrompt() = default;

  // Shows strText with nIcon (PromptIcon) and nButtons (PromptButtons); the PromptAnswer chosen.
  // A prompt that cannot ask answers Cancel for OK/Cancel and Yes/No/Cancel, No for Yes/No.
  virtual int MessageBox(const QString& strText, int nIcon, int nButtons) = 0;
};

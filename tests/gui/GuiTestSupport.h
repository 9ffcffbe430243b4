#pragma once

// What the desktop program's tests share: a prompt that records instead of asking, and set-up
// files written through the document itself.

#include "core/doc/Prompt.h"
#include "core/doc/WevoDoc.h"
#include "core/line/IndicatorLine.h"
#include "tests/support/PrivateUserSettings.h"

#include <QFile>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QWidget>

// Records every message and answers from a queue (PROMPT_ANSWER_OK / Cancel when it runs dry).
class CRecordingPrompt : public CPrompt
{
public:
  int MessageBox(const QString& strText, int nIcon, int nButtons) override
  {
    m_texts << strText;
    m_icons << nIcon;
    m_buttons << nButtons;
    if (!m_answers.isEmpty())
      return m_answers.takeFirst();
    return nButtons == PROMPT_BUTTONS_OK ? PROMPT_ANSWER_OK : PROMPT_ANSWER_CANCEL;
  }

  QStringList m_texts;
  QList<int> m_icons;
  QList<int> m_buttons;
  QList<int> m_answers;
};

// While it lives, the programs the test starts are looked for in strDir alone: an empty folder hides
// the desktop's opener, so that a link goes to a stand-in browser (CUrlSink) or nowhere.
class CSearchPathOnly
{
public:
  explicit CSearchPathOnly(const QString& strDir) : m_oldPath(qgetenv("PATH"))
  {
    qputenv("PATH", QFile::encodeName(strDir));
  }
  ~CSearchPathOnly() { qputenv("PATH", m_oldPath); }
  CSearchPathOnly(const CSearchPathOnly&) = delete;
  CSearchPathOnly& operator=(const CSearchPathOnly&) = delete;

private:
  QByteArray m_oldPath;
};

// What `wevo --demo` in a test keeps apart: the program's settings of its own (the test mode's folder
// is shared with every other test on the machine) and the demo's set-up and log in strDir, which go
// with the test; the shipped leaders sit beside the programs, not beside the tests.
inline void KeepDemoIn(const QString& strDir)
{
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(strDir + QStringLiteral("/config")));
  qputenv("TMPDIR", QFile::encodeName(strDir));
  QSettings(QStringLiteral("Brelix"), QStringLiteral("Wevo"))
      .setValue(QStringLiteral("BaseDir"), WEVO_BIN_DIR);
}

// Writes a set-up at strPath: default settings, on the port strPort and stored on-line when given.
inline bool WriteSetup(const QString& strPath, const QString& strPort = QString())
{
  CWevoDoc doc(QStringList{});
  if (!strPort.isEmpty()) {
    doc.GetLine().SetPortName(strPort);
    if (!doc.GetLine().OpenPort())
      return false;
  }
  return doc.OnSaveDocument(strPath);
}

// Keeps a picture of pWidget as <name>.png in the folder WEVO_SHOT_DIR names, for a person to look
// at; nothing when it is not set.
inline void SaveShot(QWidget* pWidget, const QString& strName)
{
  const QString strDir = qEnvironmentVariable("WEVO_SHOT_DIR");
  if (!strDir.isEmpty())
    pWidget->grab().save(strDir + QLatin1Char('/') + strName + QStringLiteral(".png"));
}

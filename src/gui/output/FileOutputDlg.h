#pragma once

#include <QDialog>

class CFileOutput;
class QLineEdit;

// "File output properties": the log file's name, chosen by typing or with a file dialog, plus
// "Edit file" (the desktop's editor for it) and "Clear file".
class CFileOutputDlg : public QDialog
{
  Q_OBJECT

public:
  CFileOutputDlg(const QString& strOutputName, const QString& strFileName, QWidget* pParent = nullptr);

  // The output's Configure: the dialog until OK, then the file is created if missing; a file that
  // cannot be created is warned about, and the user keeps the name (OK) or edits it again (Cancel).
  static int Configure(CFileOutput& output, QWidget* pParent);

  // The file name as the edit field holds it.
  QString GetFileName() const;
  void SetFileName(const QString& strFileName);

private:
  // The buttons work on the name as last loaded into the field, not on what was typed since.
  void OnBrowse();
  void OnEditFile() const;
  void OnClearFile();

  QString m_strFileName;
  QLineEdit* m_pFileName;
};

#pragma once

#include "cli/commands/CliCommand.h"

class CWevoDoc;

// One part of `wevo-cli set`: loads FILE, makes one change to one object of it, and saves it
// through a temporary file, so the file is either changed as a whole or left untouched. A change
// the document would refuse ends with exit code 1 and the file as it was.
class CSetObjectCommand : public CCliCommand
{
public:
  // strObject is the word that picks the part ("line", "scale", ...).
  explicit CSetObjectCommand(const QString& strObject) : m_strObject(strObject) {}

  QString Object() const { return m_strObject; }
  QString Name() const override { return QStringLiteral("set ") + m_strObject; }

protected:
  void AddOptions(QCommandLineParser& parser) final;
  int Execute(const QCommandLineParser& parser) final;

  // The name and help of the argument after FILE that picks the object (ADDRESS, NAME); none
  // when the set-up has only one such object.
  virtual QString KeyName() const { return QString(); }
  virtual QString KeyHelp() const { return QString(); }
  // The part's options.
  virtual void AddObjectOptions(QCommandLineParser& parser) = 0;
  // Options that cannot go together, found before the file is read: false with the usage error's
  // exit code in nExit.
  virtual bool CheckOptions(const QCommandLineParser& parser, int& nExit) const = 0;
  // Changes doc as the options say; CLI_EXIT_OK, or Refuse's result and doc is not saved.
  virtual int Change(CWevoDoc& doc, const QCommandLineParser& parser, const QString& strKey) = 0;

  // Reports a refused change in one line; CLI_EXIT_FAILED.
  static int Refuse(const QString& strText) { return Failure(strText); }
  // Whether more than one of the options is set: a usage error in nExit if so.
  bool OneAtMost(const QCommandLineParser& parser, const QStringList& options, int& nExit) const;

private:
  QString m_strObject;
};

#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// A running program takes the files later starts of it are given, as a file manager's
// double-click expects: the later start hands its file over a local socket and ends.
class CInstanceServer : public QObject
{
  Q_OBJECT

public:
  explicit CInstanceServer(QString strName, QObject* pParent = nullptr);
  ~CInstanceServer() override;

  // Hands strPath (possibly empty: just show the running program) to a running program. False
  // when none answers.
  static bool HandOver(const QString& strName, const QString& strPath);
  // Starts taking hand-overs; false when the name cannot be served.
  bool Listen();

signals:
  // A later start handed over strPath ("" to bring the program to the front).
  void FileHandedOver(const QString& strPath);

private:
  void OnConnection();

  QString m_strName;
  QLocalServer* m_pServer;
};

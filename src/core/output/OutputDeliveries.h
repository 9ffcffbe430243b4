#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>

class COutput;
class COutputDelivery;
class COutputMap;

// The deliveries of a document's open outputs by name, and their reports in words. A display
// output has none: its window lives on the user-interface thread and takes every block at once.
class COutputDeliveries : public QObject
{
  Q_OBJECT

public:
  explicit COutputDeliveries(QObject* pParent = nullptr);
  // Stops every delivery.
  ~COutputDeliveries() override;

  // Starts a delivery for each output of outputs but the display ones, each first delivering what
  // its spool file under GetSpoolDirectory() kept from an earlier run.
  void StartAll(const COutputMap& outputs);
  // Stops every delivery (see COutputDelivery::Stop) and forgets them; outputs may change after.
  void StopAll();
  // The delivery of the output named strName, or null when it is written directly.
  COutputDelivery* Find(const QString& strName) const;

  // $STATE_DIRECTORY/spool under a systemd service that has one, else $XDG_STATE_HOME/wevo/spool,
  // or ~/.local/state/wevo/spool without that variable.
  static QString GetSpoolDirectory();
  // The spool file of output: named after its kind and target, so that it finds its blocks again
  // on the next start, also under another output name.
  static QString GetSpoolPath(const COutput& output);

signals:
  // A delivery's report (OutputReportKind) on the output strOutput with its number of records,
  // and the text to show.
  void OutputReport(int nKind, const QString& strOutput, qsizetype nRecords, const QString& strText);

private:
  std::map<QString, std::unique_ptr<COutputDelivery>> m_deliveries;
};

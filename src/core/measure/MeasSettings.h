#pragma once

#include <QString>
#include <QStringList>

// An optional part of the leader contract: a measurement that also derives from this class offers
// its settings to the host as named texts, so that they can be listed, read and changed without
// the leader's own dialog (the command line, set-up files kept as text). The host finds it with
// dynamic_cast; a measurement without it is still complete, its settings then editable only in its
// dialog.
class CMeasSettings
{
public:
  CMeasSettings() = default;
  CMeasSettings(const CMeasSettings&) = delete;
  CMeasSettings& operator=(const CMeasSettings&) = delete;
  virtual ~CMeasSettings() = default;

  // The keys in the order a user would meet them, named after the fields of the leader's dialog.
  // Together they hold everything the measurement stores apart from its name.
  virtual QStringList GetSettingKeys() const = 0;
  // One line saying what the setting of strKey means and which values it takes; "" for an unknown key.
  virtual QString GetSettingHelp(const QString& strKey) const = 0;
  // The current value of strKey as a text; "" for an unknown key.
  virtual QString GetSetting(const QString& strKey) const = 0;
  // Sets strKey from its text: true, or false with a one-line reason in strError and nothing
  // changed (an unknown key, a value the setting cannot take). Does not mark the document modified.
  virtual bool SetSetting(const QString& strKey, const QString& strValue, QString& strError) = 0;
};

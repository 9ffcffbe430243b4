/*
 * Builds a form from the keys the measurement reports and writes the edited texts back on OK. The
 * map from key to line edit, filled in the constructor, is how accept finds each field again.
 * Values pass in and out only through the settings interface, so the dialog holds no rules of its
 * own about what a valid value is.
 */
#include "leaders/mqtt/MqttPublisherDlg.h"

#include "core/measure/MeasSettings.h"
#include "leaders/mqtt/MqttStrings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

// settings is held by reference and must outlive the dialog.
CMqttPublisherDlg::CMqttPublisherDlg(const QString& strName, CMeasSettings& settings, QWidget* pParent)
    : QDialog(pParent), m_settings(settings)
{
  setWindowTitle(MQTT_DIALOG_CAPTION);
  auto* pForm = new QFormLayout;
  auto* pName = new QLabel(strName);
  pName->setObjectName(QStringLiteral("labelName"));
  pForm->addRow(MQTT_LABEL_NAME, pName);
  // Each setting's label and what context help says of it.
  const QMap<QString, std::pair<QString, QString>> fields = {
      {MQTT_KEY_BROKER, {MQTT_LABEL_BROKER, MQTT_WHATSTHIS_BROKER}},
      {MQTT_KEY_TOPIC, {MQTT_LABEL_TOPIC, MQTT_WHATSTHIS_TOPIC}},
      {MQTT_KEY_CLIENT_ID, {MQTT_LABEL_CLIENT_ID, MQTT_WHATSTHIS_CLIENT_ID}},
      {MQTT_KEY_QOS, {MQTT_LABEL_QOS, MQTT_WHATSTHIS_QOS}},
      {MQTT_KEY_USERNAME, {MQTT_LABEL_USERNAME, MQTT_WHATSTHIS_USERNAME}},
      {MQTT_KEY_PASSWORD_FILE, {MQTT_LABEL_PASSWORD_FILE, MQTT_WHATSTHIS_PASSWORD_FILE}},
      {MQTT_KEY_CA_FILE, {MQTT_LABEL_CA_FILE, MQTT_WHATSTHIS_CA_FILE}},
      {MQTT_KEY_KEEPALIVE, {MQTT_LABEL_KEEPALIVE, MQTT_WHATSTHIS_KEEPALIVE}},
  };
  for (const QString& strKey : settings.GetSettingKeys()) {
    auto* pEdit = new QLineEdit(settings.GetSetting(strKey));
    pEdit->setObjectName(QStringLiteral("edit-") + strKey);
    pEdit->setToolTip(settings.GetSettingHelp(strKey));
    // A key missing from the table still gets a row, labelled with the key itself and without
    // context help.
    const auto [strLabel, strWhatsThis] = fields.value(strKey, {strKey, QString()});
    pEdit->setWhatsThis(strWhatsThis);
    pEdit->setPlaceholderText(MQTT_DEFAULT_HINT);
    pEdit->setMinimumWidth(pEdit->fontMetrics().averageCharWidth() * 40);
    pForm->addRow(strLabel, pEdit);
    m_fields.insert(strKey, pEdit);
  }
  auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // QDialog::accept is virtual, so OK reaches the override below.
  connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* pLayout = new QVBoxLayout(this);
  // Joining the dialog's own layout makes the form's widgets children of the dialog, which then
  // deletes them.
  pLayout->addLayout(pForm);
  pLayout->addWidget(pButtons);
}

void CMqttPublisherDlg::accept()
{
  // All or nothing: a refused field undoes the fields taken before it.
  QList<std::pair<QString, QString>> taken;
  for (const QString& strKey : m_settings.GetSettingKeys()) {
    QLineEdit* pEdit = m_fields.value(strKey);
    const QString strBefore = m_settings.GetSetting(strKey);
    if (!pEdit || pEdit->text() == strBefore)
      continue;
    QString strError;
    if (!m_settings.SetSetting(strKey, pEdit->text(), strError)) {
      // If broker was taken and qos is then refused, broker gets its old text back before the
      // message appears.
      for (const auto& [strTakenKey, strOld] : taken)
        m_settings.SetSetting(strTakenKey, strOld, strError);
      QMessageBox::warning(this, windowTitle(), strError);
      pEdit->setFocus();
      pEdit->selectAll();
      return;
    }
    taken << std::pair{strKey, strBefore};
  }
  m_bChanged = m_bChanged || !taken.isEmpty();
  // Qualified, since a plain accept() would call this method again.
  QDialog::accept();
}

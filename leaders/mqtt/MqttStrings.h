/*
 * Holds the leader's wording for dialog, settings, errors and reports as shared constants, along
 * with the setting keys and the two status payloads. Being inline, each constant is one object for
 * the whole program, however many files include it. The keys tie the groups together: the dialog
 * looks up a field's label and context help by its key. Limits and defaults are written out in the
 * texts by hand, so a change to the constants in MqttConfig.h has to be repeated here. Markers
 * such as %1 are places for values filled in when a text is used.
 */
#pragma once

#include <QString>

// The texts the "MQTT publisher" leader shows a user.
inline const QString MQTT_DISPLAY_NAME = QStringLiteral("MQTT publisher");
// Also the title of the warning box for a refused setting, which takes over the dialog's window
// title.
inline const QString MQTT_DIALOG_CAPTION = QStringLiteral("MQTT publisher properties");
// Has no & shortcut, as it stands beside a plain label that cannot take the focus.
inline const QString MQTT_LABEL_NAME = QStringLiteral("Name:");
// The settings as the host lists them; the dialog labels its fields with them too.
inline const QString MQTT_KEY_BROKER = QStringLiteral("broker");
// The dialog also builds object names from the keys, such as edit-topic, so renaming a key renames
// its field for any lookup by name.
inline const QString MQTT_KEY_TOPIC = QStringLiteral("topic");
inline const QString MQTT_KEY_CLIENT_ID = QStringLiteral("client-id");
inline const QString MQTT_KEY_QOS = QStringLiteral("qos");
inline const QString MQTT_KEY_USERNAME = QStringLiteral("username");
inline const QString MQTT_KEY_PASSWORD_FILE = QStringLiteral("password-file");
inline const QString MQTT_KEY_CA_FILE = QStringLiteral("ca-file");
inline const QString MQTT_KEY_KEEPALIVE = QStringLiteral("keepalive");
// The two ports repeat MQTT_PORT and MQTT_TLS_PORT.
inline const QString MQTT_HELP_BROKER = QStringLiteral(
    "The broker: mqtt://host:port, or mqtts://host:port for TLS (ports 1883 and 8883 when left out).");
inline const QString MQTT_HELP_TOPIC =
    QStringLiteral("Root of the topics published; empty: wevo/ and the set-up's file name.");
// With host name pc7 and a set-up named line1 this describes wevo-pc7-line1. The id must be unique
// at the broker, which closes the older connection when a second client arrives with the same one.
inline const QString MQTT_HELP_CLIENT_ID =
    QStringLiteral("The client id at the broker; empty: wevo-, the host name, - and the set-up's file name.");
// Only record messages follow this setting; the client sends retained states and the status at
// quality of service 1 whatever is chosen.
inline const QString MQTT_HELP_QOS =
    QStringLiteral("Quality of service of the record messages: 0, 1 (default) or 2.");
inline const QString MQTT_HELP_USERNAME = QStringLiteral("User name at the broker; empty: none.");
inline const QString MQTT_HELP_PASSWORD_FILE =
    QStringLiteral("File holding the password (one line), readable by its owner only; empty: no password.");
inline const QString MQTT_HELP_CA_FILE = QStringLiteral(
    "PEM file of the authorities a TLS broker's certificate is checked against; empty: the system's.");
inline const QString MQTT_HELP_KEEPALIVE =
    QStringLiteral("Seconds between keep-alive messages, 5 to 3600 (default 60).");
// %1 is the key that was asked for, %2 the list of valid ones.
inline const QString MQTT_UNKNOWN_SETTING = QStringLiteral("Unknown setting: %1 (the settings are: %2)");
inline const QString MQTT_BAD_BROKER =
    QStringLiteral("Not a broker address: %1 (give mqtt://host:port or mqtts://host:port)");
inline const QString MQTT_BAD_TOPIC =
    QStringLiteral("Not a topic root: %1 (no +, # or control characters, not ending in /)");
inline const QString MQTT_BAD_QOS = QStringLiteral("Not a quality of service: %1 (give 0, 1 or 2)");
// The range is also spelled out in the help and context help texts; all three must agree with
// MQTT_MIN_KEEPALIVE and MQTT_MAX_KEEPALIVE.
inline const QString MQTT_BAD_KEEPALIVE =
    QStringLiteral("Not a keep-alive time: %1 (give 5 to 3600 seconds)");
inline const QString MQTT_BAD_CLIENT_ID = QStringLiteral("Not a client id: %1 (no control characters)");
inline const QString MQTT_PASSWORD_UNREADABLE = QStringLiteral("Cannot read the password file %1: %2");
inline const QString MQTT_PASSWORD_NOT_FILE = QStringLiteral("The password file %1 is not a regular file");
// The pieces are joined as they stand, so the blank ending the first one keeps "only" and "(chmod
// 600)" apart.
inline const QString MQTT_PASSWORD_OPEN = QStringLiteral(
    "The password file %1 may be read by others (mode %2): it must be readable by its owner only "
    "(chmod 600)");
inline const QString MQTT_PASSWORD_OWNER =
    QStringLiteral("The password file %1 belongs to another user: it must be this program's user's own");
inline const QString MQTT_CA_UNREADABLE = QStringLiteral("Cannot read the CA file %1");
// Quotes the key as a user types it, so it has to follow MQTT_KEY_BROKER if that changes.
inline const QString MQTT_NO_BROKER =
    QStringLiteral("MQTT publisher %1: no broker is set (--set broker=mqtt://host:port)");
// Reports; %1 the measurement, %2 the broker.
inline const QString MQTT_REPORT_CONNECT_FAILED = QStringLiteral(
    "MQTT publisher %1: no connection to %2: %3; trying again, less often the longer it fails.");
// The word "again" makes this fit only a connection that follows a reported failure.
inline const QString MQTT_REPORT_CONNECTED = QStringLiteral("MQTT publisher %1: connected to %2 again.");
inline const QString MQTT_REPORT_SETTINGS = QStringLiteral("MQTT publisher %1: %2");
// Here %2 is the number of records waiting, not the broker.
inline const QString MQTT_REPORT_FAILED = QStringLiteral(
    "MQTT publisher %1: the broker takes no records (%2 waiting); they are kept and published when it "
    "does again.");
inline const QString MQTT_REPORT_RECOVERED =
    QStringLiteral("MQTT publisher %1: the broker takes records again; kept records published: %2.");
// %2 is the limit. Once it is reached the older records stay and the new ones are lost.
inline const QString MQTT_REPORT_SPOOL_FULL =
    QStringLiteral("MQTT publisher %1 keeps no more than %2 records; newer records are dropped.");
inline const QString MQTT_REPORT_LOST = QStringLiteral("MQTT publisher %1: records lost: %2.");
inline const QString MQTT_REPORT_NOT_KEPT =
    QStringLiteral("MQTT publisher %1 (%2 waiting): records cannot be kept in the spool file.");
// Has no measurement name of its own: %1 belongs to the records, and "them" needs a text before it
// that names them.
inline const QString MQTT_REPORT_UNKEPT =
    QStringLiteral("Until the broker takes them they are in memory only: %1.");
inline const QString MQTT_REPORT_KEPT =
    QStringLiteral("MQTT publisher %1: records kept for the next start: %2.");
// The texts of the status topic.
inline const QByteArray MQTT_STATUS_ONLINE = QByteArrayLiteral("online");
// Sent retained both as the last will, for a lost connection, and by the client itself on a clean
// stop, so a subscriber sees the same word either way.
inline const QByteArray MQTT_STATUS_OFFLINE = QByteArrayLiteral("offline");
// The dialog's field labels, in the order of the settings.
inline const QString MQTT_LABEL_BROKER = QStringLiteral("&Broker:");
inline const QString MQTT_LABEL_TOPIC = QStringLiteral("&Topic root:");
inline const QString MQTT_LABEL_CLIENT_ID = QStringLiteral("&Client id:");
inline const QString MQTT_LABEL_QOS = QStringLiteral("&Quality of service:");
inline const QString MQTT_LABEL_USERNAME = QStringLiteral("&User name:");
inline const QString MQTT_LABEL_PASSWORD_FILE = QStringLiteral("&Password file:");
// The shortcut is A because C already belongs to the client id; the letters B, T, C, Q, U, P, A
// and K must stay distinct.
inline const QString MQTT_LABEL_CA_FILE = QStringLiteral("C&A file:");
inline const QString MQTT_LABEL_KEEPALIVE = QStringLiteral("&Keep-alive (s):");
// Shown in any empty field, including those where empty means none, such as the user name.
inline const QString MQTT_DEFAULT_HINT = QStringLiteral("(default)");
// What context help says of the dialog's fields, in the order of the settings.
inline const QString MQTT_WHATSTHIS_BROKER = QStringLiteral(
    "The broker the records, the indicators' live state and the line's status go to: mqtt://host:port, "
    "or mqtts://host:port for a broker with TLS.");
// The address is written in two digits, so with the root wevo/line1 the records of indicator 5 go
// to wevo/line1/05/record.
inline const QString MQTT_WHATSTHIS_TOPIC = QStringLiteral(
    "The topic root the messages go under; empty: wevo/ and the set-up's file name. ROOT/05/record "
    "carries the records of indicator 5.");
inline const QString MQTT_WHATSTHIS_CLIENT_ID = QStringLiteral(
    "The name the broker knows this program by; empty: wevo-, the host name, - and the set-up's file "
    "name.");
inline const QString MQTT_WHATSTHIS_QOS =
    QStringLiteral("How surely the broker gets each record: 0 at most once, 1 at least once (the default), "
                   "2 exactly once.");
inline const QString MQTT_WHATSTHIS_USERNAME =
    QStringLiteral("For a broker that asks for a login: the user name. Empty: no login.");
inline const QString MQTT_WHATSTHIS_PASSWORD_FILE = QStringLiteral(
    "For a broker that asks for a login: a file holding the password on one line that only you may read "
    "(chmod 600). The password itself is never stored in the set-up.");
inline const QString MQTT_WHATSTHIS_CA_FILE = QStringLiteral(
    "For a broker with TLS: the PEM file of the authorities its certificate is checked against; empty: "
    "the system's.");
// A broker gives up on a silent client after one and a half times this interval: 90 seconds at the
// default of 60. Only then does it publish the last will, so a larger value delays the "offline"
// status after a silent loss.
inline const QString MQTT_WHATSTHIS_KEEPALIVE = QStringLiteral(
    "Seconds between the messages that tell the broker the program is still there, 5 to 3600 (default "
    "60).");

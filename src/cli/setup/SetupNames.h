#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The word lists of a set-up's codes, shared by its text form and the editing commands.
enum SetupVocabulary {
  SETUP_PARITY,      // none, odd, even: parity codes 0, 1, 2
  SETUP_STOP_BITS,   // 1, 1.5, 2: stop-bit codes 0, 1, 2
  SETUP_OUTPUT_TYPE, // file, serial, printer, display: output kinds 1 to 4
  SETUP_SCALE_FLAG,  // configured, detected, show: scale flag bits 1, 2, 8
};

// Names for the codes a set-up stores, and the values its dialogs offer.
class CSetupNames
{
public:
  // The name of nCode; "" when the vocabulary has none for it.
  static QString Name(SetupVocabulary nVocabulary, int nCode);
  // The code named strName, ignoring letter case; -1 when there is none.
  static int Code(SetupVocabulary nVocabulary, const QString& strName);
  // Every name of the vocabulary, in code order.
  static QStringList Names(SetupVocabulary nVocabulary);

  // The speeds of the Serial line page, 300 to 38400 baud.
  static const QList<quint32>& LineSpeeds();
  // The speeds of a serial output's dialog, 110 to 256000 baud.
  static const QList<quint32>& OutputSpeeds();
  // The refresh rates of the scale properties dialog, 250 ms to 30 s.
  static const QList<quint32>& RefreshRates();
  // The values of list as one text, "a, b or c".
  static QString Join(const QStringList& list);
  static QString Join(const QList<quint32>& list);
};

#pragma once

#include "core/line/LineTiming.h"

#include <QCommandLineParser>
#include <QString>

// --timing described|fast on the commands that talk to indicators: this run's line timing, which
// otherwise follows the machine's setting.
class CTimingOption
{
public:
  static QCommandLineOption Option();
  // The timing for this run: the option's when given, else the machine's. False with the
  // message in strError for an unknown value.
  static bool Read(const QCommandLineParser& parser, LineTiming& eTiming, QString& strError);
};

#pragma once

#include <QCommandLineParser>
#include <QString>

class CIndicatorLine;

// The line settings on the command line: --port, --baud, --parity, --reply-timeout, --eol-delay.
class CLineOptions
{
public:
  // Declares the five options.
  static void AddTo(QCommandLineParser& parser);
  // Gives line every option that was set; the others keep the line's values. False with the
  // message in strError for the first bad value, and the line is then left unchanged.
  static bool ApplyTo(const QCommandLineParser& parser, CIndicatorLine& line, QString& strError);
  // Whether --port was given; commands that talk to indicators need it.
  static bool HasPort(const QCommandLineParser& parser);
};

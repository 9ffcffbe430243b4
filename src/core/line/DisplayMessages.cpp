/*
 * Replaces a display pattern that stands for a word by its text, through a linear search of a
 * fixed table. A new row also needs LINE_DISPLAY_MESSAGE_COUNT raised: too many rows do not
 * compile, and too few leave null pointers at the end of the table.
 */
#include "core/line/DisplayMessages.h"

// Patterns are the six display bytes as the indicator sends them; messages keep their blanks.
const std::array<CDisplayMessage, LINE_DISPLAY_MESSAGE_COUNT> g_displayMessages = {{
    {"FFFFFF250249", "   z-s"},         {"617373FF2549", "err zs"},
    {"C1E113FF03FF", "button 0 fail"},  {"C1E113FF9FFF", "button 1 fail"},
    {"C1E113FF25FF", "button 2 fail"},  {"C1E113FF0DFF", "button 3 fail"},
    {"C1E113FF99FF", "button 4 fail"},  {"C1E113FF49FF", "button 5 fail"},
    {"C1E113FF41FF", "button 6 fail"},  {"C1E113FF1FFF", "button 7 fail"},
    {"617373FFFF03", "error 0"},        {"617373FFFF9F", "error 1"},
    {"617373FFFF25", "error 2"},        {"617373FFFF0D", "error 3"},
    {"617373FFFF99", "error 4"},        {"617373FFFF49", "error 5"},
    {"617373FFFF41", "error 6"},        {"617373FFFF1F", "error 7"},
    {"617373FFFF01", "error 8"},        {"617373FFFF09", "error 9"},
    {"8313FF617373", "un err"},         {"8503FF617373", "data output err"},
    {"1303FF6311E3", "no calibration"}, {"1303FF8313F3", "no units"},
    {"F385FF617373", "id error"},       {"49E11173E1FF", "start "},
    {"7111F3E3FF49", "fail signal"},    {"3173F313E1FF", "print "},
    {"49E103736185", "stored"},         {"F385FF738503", "id rdo"},
    {"F385FFF3E3E3", "id illegal"},     {"6161FF617373", "ee error"},
    {"F385FFF313C7", "no tolerance"},   {"73616311E3E3", "recall"},
    {"25FF6311E3FF", "zero calibr"},    {"617373FF63E3", "calibr error"},
    {"49FF6311E3FF", "s cal "},         {"617373FFE349", "low signal err"},
    {"617373FF6131", "error ep"},       {"1303FFFF8531", "no  dp"},
    {"6173730373FF", "error "},         {"E371FF020303", "lf -00"},
    {"1303FF854931", "no dsp"},         {"FF616731E189", "empty"},
    {"3B3B3B3B3B3B", "overload"},       {"C7C7C7C7C7C7", "underload"},
}};

// The text returned is a string literal from the table, so it lives as long as the program and
// must not be freed. A null result means the display part is none of the known words.
const char* FindDisplayMessage(QByteArrayView displayPart)
{
  for (const CDisplayMessage& row : g_displayMessages) {
    // The whole part has to match, so "c7c7c7c7c7c7" gives "underload", while its first ten
    // characters alone, or an empty part, match no row.
    if (displayPart.compare(row.m_pszPattern, Qt::CaseInsensitive) == 0)
      return row.m_pszMessage;
  }
  return nullptr;
}

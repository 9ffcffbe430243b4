#pragma once

#include <QByteArrayView>
#include <array>

// A display pattern the indicator shows as a word rather than digits: the six display bytes as the
// status reply sends them (twelve hexadecimal characters) and the text shown in their place.
struct CDisplayMessage
{
  const char* m_pszPattern;
  const char* m_pszMessage;
};

constexpr int LINE_DISPLAY_MESSAGE_COUNT = 46;

// The indicator's messages, searched from the first row.
extern const std::array<CDisplayMessage, LINE_DISPLAY_MESSAGE_COUNT> g_displayMessages;

// The message of the first row whose pattern equals displayPart, ignoring letter case;
// nullptr when no row matches.
const char* FindDisplayMessage(QByteArrayView displayPart);

#pragma once

#include <QByteArray>

class CWeightValue;

// Control bytes of the indicator protocol.
constexpr char LINE_SOH = 0x01; // starts the address prefix of a request
constexpr char LINE_STX = 0x02; // starts a reply line
constexpr char LINE_CR = 0x0D;  // ends a reply line; first byte of the request terminator
constexpr char LINE_LF = 0x0A;  // second byte of the request terminator

// Prefix plus command of a request, before trimming: SOH and the address as two digits ("07") for
// an address of 0 or more, nothing for a negative one ("no address"), then the command unchanged.
QByteArray RequestFrame(int nAddress, const QByteArray& strCommand);

// The bytes that go on the line for a frame: white space removed from both ends (SOH is not white
// space, so an addressed frame loses only trailing blanks), then CR LF.
QByteArray RequestWireBytes(const QByteArray& strFrame);

// dValue with its integer part and nDecimals digits after the point, the further digits cut off
// (not rounded), zero-padded after any minus sign to at least nWidth characters: FormatFixed(12.5,
// 7, 1) is "00012.5". Empty when the integer part is longer than nWidth, or as long and nDecimals is
// above 0, when nDecimals lies outside 0 to 6, or when dValue is not a finite number.
QByteArray FormatFixed(double dValue, int nWidth, int nDecimals);

// The set-limits command "!I000,<under>,<over>,<tare>,<unit letter>" for the over value's unit,
// which stands for all three. Kilogram and pound fields are FormatFixed(number, 7, nLimitDecimals);
// gram fields too, with their seventh character set to "0"; pound-and-ounce fields carry the pounds
// clamped to 0..99 and zero ounces ("012 00.0"); ounce fields are empty. A field whose number does
// not fit is sent empty. Returns an empty text when the over value's unit code is not 0 to 4.
QByteArray SetLimitsCommand(const CWeightValue& over, const CWeightValue& under, const CWeightValue& tare,
                            int nLimitDecimals);

#pragma once

#include "cli/setup/OutputField.h"

#include <QList>

// The stored fields of each output kind besides its name and type, in the order the set-up's
// text lists them: what the JSON reader and writer and `wevo-cli set output` all go by, so a
// new field is one line here.
class COutputFields
{
public:
  // The fields of output kind nType (OUTPUT_TYPE_*); none for another number.
  static const QList<COutputField>& Of(int nType);
};

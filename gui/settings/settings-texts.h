// Texts of these pages that need a disambiguation: the same English text
// stands for two meanings with different Russian twins.
#pragma once

#include <QString>

// As `t`, translated in the interface context under `disambiguation`.
QString tFor(const char* en, const char* ru, const char* disambiguation);

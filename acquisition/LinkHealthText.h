#pragma once

#include "core/LinkHealth.h"

#include <QString>

// How the link to the meter has fared, for a reader: one figure a line, after a line that says
// whether the meter answers now.
QString linkHealthText(const LinkHealth& health);

#pragma once

#include "platform/MessagePublisher.h"

class IniFile;

// The [Publish] section of TORVIK.INI. Publishing is off while its Broker is empty, as it is in
// a settings file from before it.
PublisherSettings readPublishSettings(const IniFile& ini);
// Throws InOutError when the file cannot be written.
void writePublishSettings(IniFile& ini, const PublisherSettings& settings);

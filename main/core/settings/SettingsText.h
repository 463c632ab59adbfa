#pragma once
// The text forms of settings values live with the registry access they serve.
#include "zephregistry/SettingsText.h"

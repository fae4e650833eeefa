#pragma once
// All platform services at once, for code that reaches several.
#include "platform/Services.h"

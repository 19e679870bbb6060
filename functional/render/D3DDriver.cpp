#include "functional/render/D3DDriver.h"

bool agpSettingInUse = false;
bool agpForcedOff = false;

// The accelerated render driver on the platform's 3D device.
#pragma once

// The "EnableAGP" switch as the driver's set-up took it, and the flag that
// turns it off for the next device when the texture cache came out too small.
extern bool agpSettingInUse;
extern bool agpForcedOff;

#pragma once
// The control library ZephPicCtl: registers its user control Picture (class identifier
// {23B9AA25-FFCF-49F8-A0C2-968B3DF7E3ED}, ProgID "ZephPicCtl.Picture") in the class table. Call
// before creating it; calling again does no harm.

void registerZephPicCtl();

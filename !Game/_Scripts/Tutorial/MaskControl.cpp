#include "_Scripts/Tutorial/MaskControl.h"

void MaskControl::ShowScrewMask(int /*index*/) {}
void MaskControl::ShowDriverMask() {}
void MaskControl::Start() {}

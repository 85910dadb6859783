#include "components/UVRotate.h"

#include "components/UvRemap.h"

void UVRotate::FirstFrame() { uvremap::RemapMesh(Owner(), static_cast<uvremap::Mode>(mode)); }

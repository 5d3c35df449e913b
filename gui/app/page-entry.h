// The page table's entry now lives beside the section context, where the
// sections' libraries reach it.
#pragma once

#include "gui/widgets/page-entry.h"

#pragma once

#include "support/temp_dir.h"

namespace platform_test {

using test_support::readFile;
using test_support::TempDir;
using test_support::writeFile;

}  // namespace platform_test

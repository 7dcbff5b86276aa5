// COLLADA 1.5 kinematics through the loader: the records the libraries leave and the
// kinematics scene that post-processing builds from them.
#include "LoaderTestSupport.h"

#include "loader/DocumentLoader.h"

#include <gtest/gtest.h>

using namespace LoaderTest;

#include "gen_catalog.hpp"

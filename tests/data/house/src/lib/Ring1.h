#pragma once
// Ring1 and Ring2 include each other through their sources: one cycle of two units.
class Ring1 {};

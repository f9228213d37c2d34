#pragma once

// LowThings and LowThing_ are other words; the next line names the class.
class LowThing;

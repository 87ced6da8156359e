/*
 * Supplies an empty class; Ring1.cpp includes this header, closing the cycle.
 */
#pragma once
class Ring2 {};

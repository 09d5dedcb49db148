// The flickering lights and glow balls on the demo level: the actors by element name, the creature put
// down by the lantern, and the view of both; for the light goldens and the light benchmark.
#pragma once

struct ActorRecord;

namespace kalder_test {

// The live actor of the current project's element of that name, or null.
ActorRecord *DemoActor(const char *name);
// The creature, which waits off the floor, put down at a place with its body reset there; null when
// the level has none.
ActorRecord *PutDemoCreature(double x, double y, double z);
// The root camera looking at Project0's lantern and the creature's spawn point beside it.
void LookAtLantern();

} // namespace kalder_test

// Special actors: the video actor that stands in for the shooter while a remote projectile flies, and
// the flying form the hero can take when its transformation charge fills.
#pragma once
#include <cstdint>

struct ActorRecord;

// The video actor ("VID"), the flying form ("F27") and the form's steering value; null when the
// project has none.
extern ActorRecord *SPC_Vid;
extern ActorRecord *SPC_F27;
extern float SPC_Steering;

// The level load makes the video actor from the hero, in the first free slot from 3.
void SPC_MakeVid(ActorRecord *hero_template);
// The level load looks for the flying form among the enabled AI characters.
void SPC_FindF27();
// Called once per frame by the game tick outside the editor: the transformation charge and the form.
void SPC_UpdateF27();
// The video actor while it is enabled, else null: the player steers it instead of the hero.
ActorRecord *SPC_ActiveVid();
// Called once per frame by the game tick for the steered actor: the form's sway.
void SPC_MoveF27(ActorRecord *actor);
// A remote projectile is launched: the video actor appears beside the shooter and is answered (null
// when there is none). The second actor has no effect.
ActorRecord *SPC_ShowVid(ActorRecord *shooter, ActorRecord *other);
// The remote projectile hits: the video actor goes away again.
void SPC_HideVid();
// Reads the video actor's state and does nothing with it.
void SPC_VidCheck();
// The hero takes the flying form (the charge is full), or only passes its life and power on to it.
void SPC_CoupleHero();
// The hero comes back where the form stands, a little hurt.
void SPC_UncoupleHero();

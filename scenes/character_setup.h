// Character set-up routines: each fills an actor slot's animation table and movement values with
// the constants of one character model. The scene's character set-up loads a model into a slot
// and then runs the routine for it.
//
// State numbers keep fixed roles: 0 rest, 1..7 rest variations, 8 walk, 9 and 10 turns on the
// spot, 11..17 stair states, 18 run, 20 and above actions, 30..49 further idle families.
#pragma once

#include <string_view>

#include "render/actor.h"

// The heroes. Tovi's table is the richest; Brask's has the same shape with his own rest, walk,
// turn and run frames and action states 25..27 in place of 24.
Actor& setup_tovi(Actor& a);
Actor& setup_brask(Actor& a);

// A prop: one state 0 of frames 0..0 looping, no walking, no shadow, no circle. Scene branches
// give state 0 its frame range.
Actor& setup_prop(Actor& a);

// A character standing with one rest variation.
Actor& setup_standing_with_variation(Actor& a);

// The hero of a hero selector (0 Tovi, 1 Brask).
Actor& setup_hero_by_selector(Actor& a, int hero);

// The two heroes' models of the hero choice: rest, a long gesture with the cube, stepping forward
// to a held pose and back.
Actor& setup_choice(Actor& a);
// The cube the heroes of the choice toss: held at rest on the floor, or its flight and bounce.
Actor& setup_choice_cube(Actor& a);

// The shared fly of the flying insects: its wing beat, frames 0..7 looping, and nothing else.
Actor& setup_fly(Actor& a);

// The boar of the forest clearing: a walking animal that roots and looks up while it rests.
Actor& setup_boar(Actor& a);

// The visitor of Tovi's room: walks (footfalls at frames 9 and 22 of the cycle), rests with one
// variation, steps off (state 20, footfalls at 84 and 99) and turns (653 and 666).
Actor& setup_visitor(Actor& a);
// The old man seated in Tovi's room: rest with one variation, 7 dozing (loops), 8 takes the
// bottle and drinks, then 5 sits holding it (loops).
Actor& setup_seated(Actor& a);
// The conversation partner of scene 19: stands and talks; 20, 21 and 22 are his gestures while
// he speaks, each going back to the rest state.
Actor& setup_conversation_partner(Actor& a);
// The hermit's tame boar in scene 19, lying by the hearth: a rest loop and six ways of stirring.
// Its stirrings are states 1..6, k_tame_boar_stir_frames frames each from k_tame_boar_first_stir
// on.
inline constexpr int k_tame_boar_first_stir = 261, k_tame_boar_stir_frames = 26;
Actor& setup_tame_boar(Actor& a);

// Load a model into a slot at a normal scale (the strength of its diffuse lighting). The slot's
// collision slot and idle families are reset first; a slot that already holds a model keeps it.
void load_character(Actor& a, std::string_view path, float normal_scale,
                    bool hardware_acceleration);

// The suspect car prefab of the police chase: the templates "aiCars/aiCar" + n (n 0..4), one
// per getaway car design. This builder is the one place that says what a suspect is made of.
//
//   aiCar<n>                      root
//   ├─ aiCarBody<n>               tagged "npccontroller": body renderer, rigid body, CarMover
//   │  │                          (isAI, off), WheelMover (isAI, off), SkidManager (isAI),
//   │  │                          CarCollisionDetectorAI
//   │  ├─ collision_left, collision_right, collision_back   side and tail volumes (same tags)
//   │  ├─ front_trigger (tag collision_front, FrontTrigger isAI), back_trigger (BackTrigger)
//   │  ├─ front_left_dummy_opponent ... rear_right_dummy_opponent, shadow_dummy_opponent
//   │  ├─ stop_left_opponent (off) ─ left_flare_mirror, stop_right_opponent ─ right_flare_mirror
//   │  ├─ stop_middle_opponent (off)
//   │  ├─ left_flare_mirror, right_flare_mirror    wet-road reflections of the tail lamps
//   │  ├─ far_lights_opponent, light_ground_dummy_opponent, Spotlight_opponent
//   │  ├─ muzzle_ref_1 [muzzle_ref_2], aiEngineAudioSource
//   │  └─ chase_effect, impact_left, impact_right, impact_back      particle effects
//   ├─ front_left_opponent ... rear_right_opponent    wheel holders ─ wheel
//   ├─ shadow_car_opponent
//   └─ light_ground_opponent      headlight pool, kept under its anchor
#pragma once

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace scenes::suspects {

// Registers the five templates and their materials (day and night); once per process.
void registerSuspectCars();
// Builds suspect car n in `scene` (what the template runs); nullptr for n out of range.
eng::GameObject* buildSuspectCar(eng::Scene& scene, int n);

}  // namespace scenes::suspects

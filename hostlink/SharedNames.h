// Names the export writes and the import reads back: one spelling for both.
#pragma once

namespace Tavrin {

// The profile of the host's own extras.
inline constexpr char HOST_EXTRA_PROFILE[] = "Vellanor3dsMax";

// The top node and the ambient light that carry the environment's ambient colour.
inline constexpr char ENVIRONMENT_AMBIENT_LIGHT[] = "EnvironmentAmbientLight";

// A skylight's extra: its element and the parameters inside it.
inline constexpr char SKYLIGHT_EXTRA[] = "skylight";
inline constexpr char SKYLIGHT_COLOR_MAP_AMOUNT[] = "color_map_amount";
inline constexpr char SKYLIGHT_COLOR_MAP_ON[] = "color_map_on";
inline constexpr char SKYLIGHT_RAYS_PER_SAMPLE[] = "rays_per_sample";
inline constexpr char SKYLIGHT_MODE[] = "mode";
inline constexpr char SKYLIGHT_MULTIPLIER[] = "multiplier";
inline constexpr char SKYLIGHT_RAY_BIAS[] = "ray_bias";
inline constexpr char SKYLIGHT_CAST_SHADOWS[] = "cast_shadows";
inline constexpr char SKYLIGHT_INTENSITY_ON[] = "intensity_on";

// A bump map's extra and the attribute that says it is a height field.
inline constexpr char BUMP_EXTRA[] = "bump";
inline constexpr char BUMP_TYPE[] = "bumptype";
inline constexpr char BUMP_TYPE_HEIGHTFIELD[] = "HEIGHTFIELD";

// A morph's extra: one element per written channel holding its name, in the order of the targets.
inline constexpr char MORPH_CHANNEL_NAME[] = "channel_name";

}  // namespace Tavrin

// The effect of the directx-material example: a tinted, glowing surface.
float gloss = 0.25;
float4 tint = {1.0, 0.5, 0.25, 1.0};
texture map < string name = "textures\\glow.png"; >;
texture detail;
texture grain;
int passes = 3;
bool useFog = true;
float3 lightDir = {0.0, 0.0, -1.0};
float4 weights = {1.0, 2.0, 3.0, 4.0};
float4 glowColor = {0.5, 0.5, 1.0, 1.0};

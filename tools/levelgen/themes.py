"""Colour themes: walls, paint and the targets' colours, chosen so that paint stands out from
every unpainted target and from the floors, and every ball's path line reads on the floors
(the level check measures it). The floor the player sees is one of the tuning asset's ground
materials, picked by the level number; a theme's own floor shows only where there are none."""

THEMES = {
    "cream": {"floor": "#F2EFE6", "walls": "#5B6475", "paint": "#E6007E",
              "targets": ["#2BB3A6", "#F5B700", "#4D7CFE", "#7BC043"]},
    "navy": {"floor": "#E8ECF5", "walls": "#1E3A8A", "paint": "#FFE600",
             "targets": ["#FF6F91", "#4FD1C5", "#C77DFF", "#FF8A3D"]},
    "ice": {"floor": "#E9F1F7", "walls": "#3D5A80", "paint": "#FF4A1C",
            "targets": ["#3A86FF", "#8338EC", "#06D6A0", "#FFC20E"]},
    "lilac": {"floor": "#F4ECF7", "walls": "#5E4B8B", "paint": "#00A86B",
              "targets": ["#FF7F50", "#FFC300", "#7B61FF", "#FF4F9A"]},
    "mint": {"floor": "#EAF4EA", "walls": "#2F5D50", "paint": "#7B2FF7",
             "targets": ["#FF8C42", "#F6C90E", "#EF476F", "#1FA2D6"]},
    "sand": {"floor": "#F5E6CC", "walls": "#7A5C3E", "paint": "#1565FF",
             "targets": ["#E63946", "#2A9D8F", "#F4A261", "#8AC926"]},
    "deep": {"floor": "#EDE7DA", "walls": "#0B3D91", "paint": "#FFF200",
             "targets": ["#FF5D8F", "#FF8A3D", "#3DDC97", "#C77DFF"]},
    "grape": {"floor": "#F1EAF8", "walls": "#4C1D95", "paint": "#C6FF00",
              "targets": ["#FF6B6B", "#4CC9F0", "#FF9F1C", "#FFB3D9"]},
}

ORDER = ["cream", "navy", "ice", "lilac", "mint", "sand", "deep", "grape"]

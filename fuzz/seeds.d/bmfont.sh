# The BMFont descriptors of the fixtures: one font in the text, XML, JSON
# and binary forms, a channel-packed and a gray-page descriptor.
seed bmfont_load_fuzz "$fixtures"/bmfont/*.fnt

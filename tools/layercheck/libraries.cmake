# Reads only sources and the table: nothing of ours to link.

# Windows fonts for fnt_load_fuzz (a small .fon and the bare FNT fixture)
# and the TeX fixtures for pkgf_load_fuzz.
seed fnt_load_fuzz /usr/share/wine/fonts/jsmalle.fon /usr/share/wine/fonts/vgafix.fon \
  "$fixtures"/fnt/*.fnt
seed pkgf_load_fuzz "$fixtures"/tex/cmbx12.300pk "$fixtures"/tex/cmbx12.300gf

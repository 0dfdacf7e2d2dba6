# Windows fonts for fnt_load_fuzz: small .fon files (sserife.fon holds
# several fonts) and the bare FNT fixture (version 0x0300); the TeX
# fixtures for pkgf_load_fuzz.
seed fnt_load_fuzz /usr/share/wine/fonts/jsmalle.fon /usr/share/wine/fonts/vgafix.fon \
  /usr/share/wine/fonts/coure.fon /usr/share/wine/fonts/sserife.fon "$fixtures"/fnt/*.fnt
seed pkgf_load_fuzz "$fixtures"/tex/cmbx12.300pk "$fixtures"/tex/cmbx12.300gf

#pragma once
// The control library FqControls: registers its classes in the class table. Call before creating
// them; calling again does no harm.
//
//   FqDBNavigation     {B3D8EA63-B98C-433F-8668-C0B8106BB0C7}  "FqControls.FqDBNavigation"
//   RecordsetSearcher  {36C9D783-1A0E-11D5-896E-0080AD746E1A}  "FqControls.RecordsetSearcher"
//   RecordsetFilter    {36C9D789-1A0E-11D5-896E-0080AD746E1A}  "FqControls.RecordsetFilter"
//   RecordsetSorter    {36C9D78F-1A0E-11D5-896E-0080AD746E1A}  "FqControls.RecordsetSorter"
//   DirectorySelector  {36C9D79B-1A0E-11D5-896E-0080AD746E1A}  "FqControls.DirectorySelector"
//   FileSelector       {36C9D79F-1A0E-11D5-896E-0080AD746E1A}  "FqControls.FileSelector"
//   FqBoolSmiley       {36C9D798-1A0E-11D5-896E-0080AD746E1A}  "FqControls.FqBoolSmiley"
//   fqErrCtrl          {33856CF9-35B8-4E6D-979E-3B0457EB6256}  "FqControls.fqErrCtrl"
//
// (ProgIDs are compared without regard to case: "FqControls.Fqerrctrl" names the error row control.)
// CtlEvents is not creatable: each error row control makes its own relay.

void registerFqControls();

#!/usr/bin/perl
# Walks an index with the independent XBase::Index reader and prints every
# entry in order, one a line: the key (numbers with 17 significant digits,
# text as stored) and the record number, separated by a tab.
# Exit status 2 when XBase::Index is not installed.
use strict;
use warnings;

BEGIN {
  eval { require XBase::Index; 1 } or exit 2;
}

my $file = shift @ARGV or die "usage: ndx_walk.pl FILE.NDX\n";
my $index = XBase::Index->new($file) or die "cannot open $file: " . XBase::Index->errstr . "\n";
my $numeric = $index->{'key_type'};
$index->prepare_select;
while (my ($key, $record) = $index->fetch) {
  if ($numeric) {
    printf "%.17g\t%d\n", $key, $record;
  } else {
    print "$key\t$record\n";
  }
}

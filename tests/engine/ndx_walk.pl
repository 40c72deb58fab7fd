#!/usr/bin/perl
# Walks an index with the independent XBase::Index reader. Prints first the
# header as it reads it (root, blocks, key length, keys a block, key type,
# entry size, unique flag, expression), then every entry in order, one a
# line: the key (numbers with 17 significant digits, text as stored) and the
# record number, separated by a tab.
# Exit status 2 when XBase::Index is not installed.
use strict;
use warnings;

BEGIN {
  eval { require XBase::Index; 1 } or exit 2;
}

my $file = shift @ARGV or die "usage: ndx_walk.pl FILE.NDX\n";
my $index = XBase::Index->new($file) or die "cannot open $file: " . XBase::Index->errstr . "\n";
my $numeric = $index->{'key_type'};
print join(' ', map { $index->{$_} }
           qw(start_page total_pages key_length keys_per_page key_type key_record_length unique key_string)), "\n";
$index->prepare_select;
while (my ($key, $record) = $index->fetch) {
  if ($numeric) {
    printf "%.17g\t%d\n", $key, $record;
  } else {
    print "$key\t$record\n";
  }
}

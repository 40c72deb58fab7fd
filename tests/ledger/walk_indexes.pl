#!/usr/bin/perl
# Walks each .NDX file named on the command line with XBase::Index (not with
# our engine) and prints one line per file: its name, the number of entries,
# the record numbers in ascending order, and "ordered" when the keys ascend
# (numerically for numeric keys, as text otherwise) or "unordered".
use strict;
use warnings;
use XBase::Index;

for my $file (@ARGV) {
    my $index = XBase::Index->new($file) or die "cannot open $file: " . XBase::Index->errstr;
    $index->prepare_select;
    my (@records, $previous);
    my $ordered = 1;
    my $numeric = $index->{'key_type'};
    while (my ($key, $record) = $index->fetch) {
        push @records, $record;
        if (defined $previous) {
            my $before = $numeric ? $key < $previous : $key lt $previous;
            $ordered = 0 if $before;
        }
        $previous = $key;
    }
    my @sorted = sort { $a <=> $b } @records;
    print join(' ', $file, scalar(@records), join(',', @sorted), $ordered ? 'ordered' : 'unordered'), "\n";
}

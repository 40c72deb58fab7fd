#!/usr/bin/perl
# The Perl XBase peer of engine_bench: reads the ledger table of DIR in record
# order, then walks PLX33 with XBase::Index, reading each entry's record and
# summing the balance. Prints "name value" lines.
#
# usage: engine_bench_peers.pl DIR
use strict;
use warnings;
use Time::HiRes qw(time);
use XBase;
use XBase::Index;

my $dir = shift @ARGV or die "usage: $0 DIR\n";
chdir $dir or die "$dir: $!\n";

my $start = time;
my $table = XBase->new(name => 'PLAXON3.DBF') or die XBase->errstr;
my $last = $table->last_record;
my $read_balance = 0;
for my $n (0 .. $last) {
  my ($deleted, $netrecd, $vatrecd, $netpaid, $vatpaid) =
    $table->get_record($n, qw(NETRECD VATRECD NETPAID VATPAID));
  $read_balance += ($netrecd || 0) + ($vatrecd || 0) - ($netpaid || 0) - ($vatpaid || 0);
}
my $read_seconds = time - $start;

$start = time;
my $index = XBase::Index->new('PLX33.NDX') or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
my ($walk_balance, $walked) = (0, 0);
while (my ($key, $recno) = $index->fetch) {
  my ($deleted, $netrecd, $vatrecd, $netpaid, $vatpaid) =
    $table->get_record($recno - 1, qw(NETRECD VATRECD NETPAID VATPAID));
  $walk_balance += ($netrecd || 0) + ($vatrecd || 0) - ($netpaid || 0) - ($vatpaid || 0);
  $walked++;
}
my $walk_seconds = time - $start;

printf "read_seconds %.6f\nread_balance %.2f\nwalk_seconds %.6f\nwalk_records %d\nwalk_balance %.2f\n",
  $read_seconds, $read_balance, $walk_seconds, $walked, $walk_balance;

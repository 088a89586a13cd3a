<?php
class Service
{
    public function run(?Request $r)
    {
        $this->log->info('start', ['a' => 1]);
        $r?->user()->name;
        $res = Helper::make($r)->with(function () { return 2; })->get();
        $obj = new \App\Thing($res, new Other());
        $list = array_map(fn($x) => strtoupper($x), explode(',', "a,b"));
        parent::run($r);
        try {
            throw new \RuntimeException("x");
        } catch (\RuntimeException | \LogicException $e) {
            trigger_error('bad', E_USER_WARNING);
        } finally {
            static::done();
        }
        return $this->items[0]['x'];
    }
}

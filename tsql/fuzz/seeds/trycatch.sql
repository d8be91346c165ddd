begin try select 1/0 end try begin catch select error_number(), error_message() throw end catch
raiserror('x %s %d', 16, 1, 'a', 2)
throw 50001, 'm', 1
